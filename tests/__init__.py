"""The tests' Python, one package: run from the source root (or with it on
PYTHONPATH, as CTest runs them) as python3 -m tests.e2e.windowScenarios ..."""
