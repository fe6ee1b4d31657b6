// Writes the embedded fragment program's text to standard output, so that
// tools outside the program can check it.

#include "../include/ombrix"

#include <cstdio>

int main()
{
    std::fputs(ombrix, stdout);
    return 0;
}
