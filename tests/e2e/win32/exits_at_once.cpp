// A Windows program that exits at once with code 0 and shows nothing, as a program does that its
// Wine cannot run: the end-to-end run must fail on it, since a run that never saw a window has
// tested nothing.
int main() { return 0; }
