taskmere_add_test(tst_apppaths tst_apppaths.cpp)
# Drops its capabilities so that read-only folders bind even for root.
taskmere_add_test(tst_projectsfolder tst_projectsfolder.cpp)
target_link_libraries(tst_projectsfolder PRIVATE taskmere_test_sandbox)
taskmere_add_test(tst_commandline tst_commandline.cpp)
# Runs the program as git runs its merge driver.
taskmere_add_test(tst_mergecommand tst_mergecommand.cpp)
add_dependencies(tst_mergecommand taskmere)
taskmere_add_test(tst_desktopopener tst_desktopopener.cpp)
taskmere_add_test(tst_projectclaim tst_projectclaim.cpp)

if(TASKMERE_SANITIZE)
    # The program, started with a block leaked on purpose, must end with
    # LeakSanitizer's report of it.
    add_library(leak_on_purpose SHARED ${CMAKE_CURRENT_LIST_DIR}/LeakOnPurpose.cpp)
    add_dependencies(leak_on_purpose taskmere)
    add_test(NAME leak_check_sees_the_program COMMAND $<TARGET_FILE:taskmere>)
    # The runtime need not come first: the preloaded block is all it checks.
    set_tests_properties(leak_check_sees_the_program PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TASKMERE_QUIT_WHEN_SHOWN=1;LD_PRELOAD=$<TARGET_FILE:leak_on_purpose>;ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0"
        LABELS quick
        PASS_REGULAR_EXPRESSION "LeakSanitizer: detected memory leaks.*4242 byte\\(s\\) in 1 object\\(s\\)")
endif()

# Runs other suites as a developer would by hand, in a home of its own.
taskmere_add_test(tst_untouchedhome tst_untouchedhome.cpp)
add_dependencies(tst_untouchedhome tst_projectcommands tst_listcommands)
