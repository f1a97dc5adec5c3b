// A Windows program that exits at once with code 0 and shows nothing: the 32-bit Wine smoke run
// must fail on it, since a run that never saw a window has tested nothing.
int main() { return 0; }
