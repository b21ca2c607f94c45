#include "app/startup/Demo.h"

int main() { return lumivane::RunDemo(); }
