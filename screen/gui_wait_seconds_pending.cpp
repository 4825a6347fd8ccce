// Least body until the real one lands: no windows to pump, so the wait returns at once.
int gui_wait_seconds(int) { return 0; }
