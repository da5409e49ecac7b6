// Linked with every object of one window library and nothing above it: a call from the
// library into the frame or another window fails to link.
int main() { return 0; }
