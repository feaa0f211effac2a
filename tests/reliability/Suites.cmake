# Reliability: failing file systems, crashes during a save, hostile files and
# names. The fault matrix and the planted record enter a namespace of their own
# to get a tiny disk and real permissions even when run as root.
# The sandbox is compiled once for the suites that enter it.
add_library(taskmere_test_sandbox STATIC ${CMAKE_CURRENT_LIST_DIR}/Sandbox.cpp)
target_link_libraries(taskmere_test_sandbox PUBLIC Qt6::Core)
taskmere_add_test(tst_faultmatrix tst_faultmatrix.cpp GUI)
target_link_libraries(tst_faultmatrix PRIVATE taskmere_test_sandbox)
# Files at the size limit are built and loaded.
taskmere_add_test(tst_hostilefiles tst_hostilefiles.cpp LABELS slow)
taskmere_add_test(tst_hostilewindows tst_hostilewindows.cpp GUI)
# Planted files and unusable folders where the recovery record lives.
taskmere_add_test(tst_plantedrecord tst_plantedrecord.cpp GUI)
target_link_libraries(tst_plantedrecord PRIVATE taskmere_test_sandbox)

# A child that saves a large project over and over until it is killed.
add_executable(reliability_savehelper ${CMAKE_CURRENT_LIST_DIR}/savehelper.cpp)
target_link_libraries(reliability_savehelper PRIVATE taskmere_core)
taskmere_add_test(tst_crashduringsave tst_crashduringsave.cpp LABELS slow)
add_dependencies(tst_crashduringsave reliability_savehelper)

# A child that makes random changes in a real project window until it is
# killed, and a test that kills it, and two copies of it, 150 times and
# checks what comes back.
add_executable(reliability_recoveryhelper ${CMAKE_CURRENT_LIST_DIR}/recoveryhelper.cpp)
target_link_libraries(reliability_recoveryhelper PRIVATE taskmere_ui Qt6::Test)
target_include_directories(reliability_recoveryhelper PRIVATE ${CMAKE_SOURCE_DIR}/tests)
taskmere_add_test(tst_crashrecovery tst_crashrecovery.cpp LABELS slow)
add_dependencies(tst_crashrecovery reliability_recoveryhelper)
