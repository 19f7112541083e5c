// The converters' benchmarks in one program, by their first argument:
//   bench_convert [records, default 100000]   the catalogue steps against
//                                              the plain read and write of
//                                              their files
namespace bench {
int RunCatalogueBench(int argc, char** argv);  // convert_bench_catalogue.cpp
}  // namespace bench

int main(int argc, char** argv) { return bench::RunCatalogueBench(argc, argv); }
