# What assistive technologies learn of the windows, through QAccessible.
taskmere_add_test(tst_accessibility tst_accessibility.cpp GUI)
# The windows under a dark and a light palette: colours and contrast.
taskmere_add_test(tst_palettes tst_palettes.cpp GUI)
