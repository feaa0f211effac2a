taskmere_add_test(tst_taskdialog tst_taskdialog.cpp DialogTestSupport.h GUI)
taskmere_add_test(tst_hugevalues tst_hugevalues.cpp DialogTestSupport.h GUI)
taskmere_add_test(tst_aboutdialog tst_aboutdialog.cpp DialogTestSupport.h GUI)
set_property(TEST tst_taskdialog tst_hugevalues tst_aboutdialog APPEND PROPERTY LABELS dialogs)
