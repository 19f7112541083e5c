# The tests that run longest, with their seconds in one run of the sanitizer
# build (ctest -j4 on a busy machine: the weights count, not the seconds). A
# clean build's ctest has no timings of its own and starts the tests in the
# order they were registered, so a long one registered late runs on alone at
# the end; CTest starts the highest COST first. After a run, its own timings
# (Testing/Temporary/CTestCostData.txt) take over. Entries name the ctest
# test: the test program, then the GoogleTest name; a name no longer there
# is passed over. The bench smoke runs have theirs in tools/bench.
set(BX41_TEST_COSTS
  maintenance_tests.IndexTreeTest.WritersAtOnceLoseNoLine=267
  print_tests.PrintTemplates.LayOutThePrintData=152
  catalogue_siryou_tests.SiryouProgramTest.ExtractionsByTheSelectionAreaAndTheMode=96
  convert_tests.WholeRun.ThePreviousVersionsTreeIsConvertedFromTheFirstWindowToTheHandOver=80
  loans_message_tests.BoardProgram.OneScriptMeansTheSameUnderBothViews=73
  convert_tests.ConverterProgramTest.TheOlderCatalogueIsInspectedAndConvertedAlikeUnderBothViews=54
  convert_tests.ConverterProgramTest.BothHalvesAndASaveMeanTheSameUnderBothViews=51
  convert_tests.V4LendingProgramTest.TheSecondHalfConvertsTheLendingDataAlikeUnderBothViews=50
  convert_tests.ConverterProgramTest.TheCatalogueIsInspectedAndConvertedAlikeUnderBothViews=49
  forms_tests.FormsLayout.EveryControlOfEveryFormIsShownWhereTheModelPutsIt=48
  convert_tests.WholeRun.TheOlderVersionsTreeIsConvertedFromTheFirstWindowToTheHandOver=46
  tools_demo_tests.DemoDrive.TheHoldingsCatalogueListsTheCatalogue=43
  convert_tests.WholeRun.TheDemosOldDataIsListedAndIndexedAfterItsConversion=43
  print_tests.DeskPrint.TheCataloguesPrintOpensTheLaidOutSheetAtAWindow=42
  convert_tests.ConverterProgramTest.TheFirstHalfCallsTheCollectionStatisticsAndTrustsItsMarker=41
  catalogue_siryou_tests.SiryouProgramTest.HoldingsListRunMarksOutputCorrectionAndSearch=40
  catalogue_siryou_tests.CatalogueExtractionLarge.MoreHitsThanTheGridHolds=40
  forms_tests.RealWindow.AModalDialogHoldsTheMainWindowAndTheLastCloseEndsTheProgram=38
  launcher_tests.RunScriptTest.TheStartMenuOpensInARealWindowOnTheDemoDriveAndTheDriveIsReused=36
  catalogue_siryou_tests.SiryouProgramTest.MarksTheRegistrationCallAndTheStatistics=35
  tools_demo_tests.DemoDrive.TheV4ConvertersLendingStepsConvertTheDemosLendingData=34
  convert_tests.Statistics.AValueIsKeptFromOneToBelowItsLimit=33
  convert_tests.ConverterProgramTest.OlderSchoolValuesShowInTheEditBoxesAlikeUnderBothViews=33
  tools_demo_tests.DemoDrive.TheLendingDialogShowsTheItemsLentToPartnerSchools=31
  launcher_tests.RunScriptTest.AnyProgramStartsByNameWithItsArguments=31
  tools_demo_tests.DemoDrive.TheMenuFinderHasItsIndexAndTheAccessSettingsTheirMenus=30
  launcher_tests.ProgramsTest.TheStampsAreInTheProgramFiles=30
  tools_demo_tests.DemoDrive.ThePageTemplatesCarryEveryMarkerAndTheEditorOpensOne=29
  tools_demo_tests.DemoDrive.TheMessageBoardReceivesTheWaitingMessageAndListsTheBoxes=29
  tools_demo_tests.DemoDrive.TheConverterMovesTheDemosLendingFoldersAndOpensItsWindow=29
  maintenance_tests.IndexTreeTest.SmallBudgetsGiveTheTreeOfOneFlush=29
  launcher_tests.RunScriptTest.TheReadmeExampleRunsAsWritten=29
  convert_tests.V32LendingProgramTest.TheSecondHalfAlikeUnderBothViews=28
  tools_demo_tests.DemoDrive.PrintsThroughTheLibreOfficeTemplates=27
  tools_demo_tests.DemoDrive.TheSearchFindsATitleWordAndAsksNoQuestion=26
  launcher_tests.RunScriptTest.RelativeScriptAndTranscriptAreTheCallersAndAnUnreadableScriptEndsTheRun=26
  tools_demo_tests.DemoDrive.TheLoanDeskShowsItsBorrowedItemsAndThePartnerSchools=25
)
