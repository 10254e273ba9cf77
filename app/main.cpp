/*
 * Program entry point, which hands all control to ostrel::run with its default launcher context.
 */
#include "app/run.h"

int main() { ostrel::run(); }
