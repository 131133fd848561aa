#include <cstdio>

int main()
{
    std::fputs("The Corvane user interface is not built yet.\n", stderr);
    return 2;
}
