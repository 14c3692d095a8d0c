// Noxel's entry: any argument switches on the diagnostic lines.
#include "Noxel.h"

int main(int argc, char** argv) {
    tamsel::masterdebugflag = argc > 1 ? 1 : 0;
    tamsel::SocketsInit();
    orven::noxel::main_t3(argc - 1, argv);
}
