// Dravonelle: predicts the visible minima of eclipsing binary stars.
int main() { return 0; }
