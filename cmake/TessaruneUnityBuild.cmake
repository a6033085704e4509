# A unity build compiles up to sixteen of a target's files in one translation unit, which parses the Qt,
# QCoro and GoogleTest headers once per batch instead of once per file. The files listed here define
# file-local names that another file of their target defines too, so they are compiled on their own.
set(TESSARUNE_OUTSIDE_UNITY_BUILD
    src/archive/ArchiveSourceResolver.cpp
    src/archive/CaseDocumentArchiver.cpp
    src/archive/CaseFolderFileOperations.cpp
    src/intake/SQLiteMessagesDataSource.cpp
    src/matching/DeliveryStorePartySupplement.cpp
    src/matching/DeliveryStorePastedMessages.cpp
    src/matching/DeliveryStoreReview.cpp
    src/matching/LocalCaseDirectoryDocumentEvidenceReader.cpp
    src/model/JsonWriter.cpp
    tests/archive/ArchiveSourceResolverTest.cpp
    tests/archive/CaseDocumentArchiverCheckpointTest.cpp
    tests/archive/CaseDocumentArchiverMountTest.cpp
    tests/archive/CaseDocumentArchiverProcessTest.cpp
    tests/archive/CaseDocumentArchiverTest.cpp
    tests/archive/CaseFolderFileOperationsTest.cpp
    tests/documents/NativeCourtMessagePDFRendererTest.cpp
    tests/documents/NativeStagedPDFMergerTest.cpp
    tests/documents/SecurePDFStagerTest.cpp
    tests/hearing/HearingCalendarPayloadTest.cpp
    tests/hearing/HearingRecognitionTextsTest.cpp
    tests/hearing/LiveCourtSummonsRecognizerTest.cpp
    tests/hearing/LiveHearingCalendarServiceTest.cpp
    tests/hearing/SummonsTextRulesTest.cpp
    tests/intake/CourtMessageParserTest.cpp
    tests/intake/CourtMultipartMessageJoinerTest.cpp
    tests/intake/MessagesDatabaseSwitchPlannerTest.cpp
    tests/intake/SQLiteMessagesDataSourceTest.cpp
    tests/intake/TextDeliveryClassifierTest.cpp
    tests/matching/CaseDirectoryIndexerTest.cpp
    tests/matching/CaseMatchEvaluationTest.cpp
    tests/model/DeliveryTaskJsonTest.cpp
    tests/model/JSONDeliveryTaskStoreTest.cpp
    tests/model/RecordValuesTest.cpp
    tests/store/DeliveryStoreDownloadTest.cpp
    tests/store/DeliveryStoreHearingTest.cpp
    tests/store/DeliveryStoreProcessingTest.cpp
    tests/store/PagedMessagesSyncTest.cpp
    tests/store/PartySupplementTest.cpp
    tests/store/PastedMessageImportTest.cpp
    tests/ui/dashboard/ProcessingStatusContentTest.cpp
    tests/ui/review/ReviewQueueViewTest.cpp
)

# The browser engine's code is linked only by the court page module, loaded on first use. A unity batch
# that joined it to a file the program calls would make the program load the engine at start, so it stays
# in files of its own, which the program's link leaves out.
set(TESSARUNE_OUTSIDE_UNITY_BUILD_FOR_MODULES
    src/documents/CourtPageScripts.cpp
    src/documents/WebEngineCourtManifestDiscoverer.cpp
)

function(tessarune_unity_build_exclusions)
    _tessarune_targets_below(${PROJECT_SOURCE_DIR} targets)
    set_target_properties(tessarune_platform_web PROPERTIES UNITY_BUILD OFF)
    list(TRANSFORM TESSARUNE_OUTSIDE_UNITY_BUILD PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
    list(TRANSFORM TESSARUNE_OUTSIDE_UNITY_BUILD_FOR_MODULES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE module_files)
    list(APPEND files ${module_files})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
            set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()
