# The suites of each set that is more than its folder (see test_labels.cmake): read by the labels
# and by the ThreadSanitizer build, which compiles only the files of the threads suites.
set(gl_suites OffscreenRender WindowEvents WindowShapes RaceScreenshots AppLifecycleWindow ModelRender AssetsElsewhere)
set(threads_suites
    InGameAdsTest InterstitialManagerTest SimulatedAdNetworkTest SimulatedAdNetworkTestAcrossEngines
    AutopilotRace AutopilotRaceDeterminism MainThreadQueue HttpRequestTest
    BootTest BootAddress BootDefaults BootWithoutAFile BootWithABadFile BootAgainstABadServer BootWithoutThePicture
    BootHeadless BootWithAKeyLeftOut BootWorkingLabel
    MainMenuAdsTest LoadingScreenAdsTest
    FrontEndAutoQuality FrontEndGarage FrontEndGarageAlone FrontEndGarageVehicles FrontEndLevelSelection
    FrontEndLoading FrontEndLoadingLabel FrontEndMainMenu FrontEndRaceWithABoughtVehicle FrontEndScreenshots
    FrontEndShippedLoading FrontEndFlow
    AudioAcrossThreads)
set(kill_suites KilledRaces)
