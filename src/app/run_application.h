#pragma once

namespace vesko {

// The whole application, from the single-instance hand-over to the end of its event loop;
// returns the process's exit status.
int runApplication(int argc, char *argv[]);

} // namespace vesko
