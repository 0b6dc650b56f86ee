/* A program of someone else's that links the installed library: converts BOOK.epub into OUT.txt. */
#include <plainleaf/plainleaf.h>
#include <stdio.h>

int main(int argc, char** argv) {
    plainleaf_result result;
    plainleaf_result_init(&result);
    if (argc != 3) return 2;
    if (plainleaf_convert_file(argv[1], argv[2], NULL, &result) != PLAINLEAF_OK) {
        fprintf(stderr, "%s: %s\n", plainleaf_status_name(result.status), result.message);
        return 1;
    }
    printf("plainleaf %s: %u chapters\n", plainleaf_version(), (unsigned)result.chapters);
    return 0;
}
