taskmere_add_test(tst_projectdocument tst_projectdocument.cpp)
# The refused files include floods of attributes at the size limit.
taskmere_add_test(tst_documentloading tst_documentloading.cpp LABELS slow)
taskmere_add_test(tst_newproject tst_newproject.cpp)
taskmere_add_test(tst_atomicsave tst_atomicsave.cpp)
taskmere_add_test(tst_taskrules tst_taskrules.cpp)
taskmere_add_test(tst_crlftext tst_crlftext.cpp)
taskmere_add_test(tst_taskorder tst_taskorder.cpp)
taskmere_add_test(tst_replacetasks tst_replacetasks.cpp)
