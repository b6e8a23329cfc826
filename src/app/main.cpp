#include "app/run_application.h"

int main(int argc, char *argv[])
{
    return vesko::runApplication(argc, argv);
}
