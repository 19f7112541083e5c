# What a test needs of the machine beyond its own core, told to ctest's
# scheduler instead of left to chance: "PROGRAM.PATTERN PROPERTIES...",
# the pattern a regular expression over the GoogleTest name (from its
# start), the properties as set_tests_properties takes them (RESOURCE_LOCK,
# RUN_SERIAL, PROCESSORS). Every test must still pass on a busy machine
# (scripts/stress-tests); these keep ctest from counting a test as one core
# when it is more, or from running side by side what cannot share.
set(BX41_TEST_NEEDS
  # Two office suites started cold for their windows, a program and its X
  # server: two cores' work while the office starts.
  "print_tests.PrintsAtTheWindow[.] PROCESSORS 2"
)
