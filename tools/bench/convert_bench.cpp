// The converters' benchmarks in one program, by their first argument:
//   bench_convert [records, default 100000]   the catalogue steps against
//                                              the plain read and write of
//                                              their files
//   bench_convert --lending [scale] [rounds]  the lending steps of both versions
//                                              (convert_bench_lending.cpp)
//   bench_convert --lending --inspection [files]  the V4 inspection alone
//                                              over 1,000 KASI_ files
//   bench_convert --statistics [scale]        the lending statistics step
//                                              (convert_bench_statistics.cpp)
#include <cstdlib>
#include <string>

namespace bench {
int RunCatalogueBench(int argc, char** argv);  // convert_bench_catalogue.cpp
}  // namespace bench
int RunLendingBench(int argc, char** argv);
int RunStatisticsBench(double scale);

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--lending") return RunLendingBench(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "--statistics")
    return RunStatisticsBench(argc > 2 ? std::atof(argv[2]) : 1.0);
  return bench::RunCatalogueBench(argc, argv);
}
