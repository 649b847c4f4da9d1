"""The benchmarks' Python, which uses the tests' package: run from the source
root as python3 -m bench.waylandFigures ..."""
