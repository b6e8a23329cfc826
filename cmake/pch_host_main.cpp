// Only compiles the shared precompiled header for programs.
int main()
{
    return 0;
}
