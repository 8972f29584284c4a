// Writes the object browser's tree ("Zentrik.otd") from the automation library's type
// information; run by the build, so the tree always lists what the library offers.
#include "automation/ServerClasses.h"
#include "ide/core/ObjectTree.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zkobjecttree OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << zk::ide::objectTreeText(zk::ide::objectTreeOf(zk::automation::typeLibrary()));
    out.close();
    if (!out) {
        std::cerr << "zkobjecttree: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
