// The converters' benchmarks in one program, by their first argument:
//   bench_convert [records, default 100000]   the catalogue steps against
//                                              the plain read and write of
//                                              their files
//   bench_convert --lending [scale] [rounds]  the lending steps of both
//                                              versions (convert_bench_lending.cpp)
#include <string_view>

namespace bench {
int RunCatalogueBench(int argc, char** argv);  // convert_bench_catalogue.cpp
}  // namespace bench
int RunLendingBench(int argc, char** argv);    // convert_bench_lending.cpp

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--lending") return RunLendingBench(argc - 1, argv + 1);
  return bench::RunCatalogueBench(argc, argv);
}
