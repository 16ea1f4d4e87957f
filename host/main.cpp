/*
 * Hands the command line to RunFenro and returns its exit status.
 */
#include "host/run.h"

int main(int argc, char** argv) {
  return host::RunFenro(argc, argv);
}
