# The game's version, for both CMake projects (this one and web/): the version
# --version prints, and the one every replay names (a replay verifies only on the
# version that made it).
set(VEXTORM_VERSION 1.0.0)
