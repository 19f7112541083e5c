# The tests that run longest, with their seconds in the sanitizer build on
# two cores. A clean build's ctest has no timings of its own and starts the
# tests in the order they were registered, so a long one registered late
# runs on alone at the end; CTest starts the highest COST first. After a
# run, its own timings (Testing/Temporary/CTestCostData.txt) take over.
# Entries name the ctest test: the test program, then the GoogleTest name.
set(BX41_TEST_COSTS
  print_tests.PrintTemplates.LayOutThePrintData=74
  maintenance_tests.IndexTreeTest.WritersAtOnceLoseNoLine=59
  loans_message_tests.BoardProgram.OneScriptMeansTheSameUnderBothViews=34
)
