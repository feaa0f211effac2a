# What assistive technologies learn of the windows, through QAccessible.
taskmere_add_test(tst_accessibility tst_accessibility.cpp GUI)
