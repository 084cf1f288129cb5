// The benchmarks read the baked default data from the build's run folder.
#pragma once

// Makes the run folder beside this program (game/) the working directory, so
// the loaders find "Data/...". False when it holds no baked data.
bool EnterRunFolder();
