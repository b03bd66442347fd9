// The start benchmark's first anchor: a process that starts and ends at once, linked with nothing but
// the C library.
int main() {
    return 0;
}
