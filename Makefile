# The two set-up commands of the README: `make demo` and `make test`.
JOBS ?= 2

PREFIX ?= /usr/local

.PHONY: deps build build-test demo test bench install clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZS_SANITIZE=OFF -DZS_TESTS=OFF
	cmake --build build -j$(JOBS)

build-test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZS_SANITIZE=ON -DZS_BENCH=OFF
	cmake --build build-test -j$(JOBS)

demo: build
	./scripts/demo.sh build

test: build-test
	cd build-test && ctest --output-on-failure -j$(JOBS)

bench: build
	./scripts/bench.sh build

install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-test out
