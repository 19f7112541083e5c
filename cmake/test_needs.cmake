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
  # The two longest tests take two minutes on two idle cores: five times
  # that on a machine whose cores are all busy stays inside their bound.
  "print_tests.PrintTemplates[.]LayOutThePrintData$ TIMEOUT 1200"
  "maintenance_tests.IndexTreeTest[.]WritersAtOnceLoseNoLine$ TIMEOUT 1200"
  # The share tests start their own servers and two FUSE mounts each (GVfs
  # with its D-Bus daemons, sshd and sshfs): one at a time, two cores each;
  # the SMB lock and index races alone, their keepers' round trips through
  # GVfs then stay well inside the guard's stale time.
  "platform_fs_tests.Shares/ RESOURCE_LOCK share_servers PROCESSORS 2"
  "testkit_tests.Shares/ RESOURCE_LOCK share_servers PROCESSORS 2"
  "runtime_tests.Shares/ShareLockTest[.].*/Sftp RESOURCE_LOCK share_servers PROCESSORS 2"
  "runtime_tests.Shares/ShareLockTest[.].*/Smb RUN_SERIAL TRUE"
  "maintenance_tests.Shares/ShareIndexTest[.].*/Sftp RESOURCE_LOCK share_servers PROCESSORS 2"
  "maintenance_tests.Shares/ShareIndexTest[.].*/Smb RUN_SERIAL TRUE"
  "settings_system_tests.Shares/ RESOURCE_LOCK share_servers PROCESSORS 2"
  "loans_sougo_tests.Shares/ RESOURCE_LOCK share_servers PROCESSORS 2"
  "loans_messages_tests.Shares/ RESOURCE_LOCK share_servers PROCESSORS 2"
)
