/*
 * Prints a one-line notice and exits with success.
 */
#include <cstdio>

int main() {
    std::puts("velmora: the game's window host is not built yet.");
    return 0;
}
