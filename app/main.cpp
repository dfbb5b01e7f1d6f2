// Program entry of the game.
#include "platform/DebugLog.h"

int main() {
  DebugPrint("Ombra: nothing to run yet\n");
  return 0;
}
