# The search matcher's target, for the fuzz folder's CMakeLists (which
# defines brisca_add_fuzz_target): its inputs are words, a NUL byte, a book.
# Seeds are in corpus/search.
brisca_add_fuzz_target(search_fuzz brisca::core)
