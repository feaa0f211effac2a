# The welcome window, and the program started as a user starts it.
taskmere_add_test(tst_welcome tst_welcome.cpp GUI)
taskmere_add_test(tst_startup tst_startup.cpp)
# Runs the program itself.
add_dependencies(tst_startup taskmere)
taskmere_add_test(tst_firstwindow tst_firstwindow.cpp GUI)
# Two copies of the program on one project.
taskmere_add_test(tst_secondcopy tst_secondcopy.cpp)
add_dependencies(tst_secondcopy taskmere)
