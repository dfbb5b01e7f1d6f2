// dbtool: inspects ".db" scene files ("dbtool dump FILE" prints the text summary).
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>

#include "render3d/DbScene.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "dump") != 0) {
    std::fprintf(stderr, "usage: dbtool dump FILE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dbtool: cannot open %s\n", argv[2]);
    return 1;
  }
  Vorngen::DbScene scene;
  try {
    scene.Load(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbtool: %s: %s\n", argv[2], e.what());
    return 1;
  }
  std::cout << scene;
  return 0;
}
