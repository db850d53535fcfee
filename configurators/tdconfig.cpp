/*
 * Hands the command line to the shared configurator with the Td variant and returns its exit code.
 */
#include "configurators/RunConfigurator.h"

int main(int argc, char* argv[]) {
    return configurator::RunConfigurator(argc, argv, configurator::Program::Td, "tdconfig");
}
