# make demo  - install what is missing, build, run the demonstration application
# make check - install what is missing, build, run every test, then the sanitizer build's tests
JOBS ?= $(shell nproc)
BUILD ?= build/release
ASAN ?= build/asan

.PHONY: deps configure build asan check demo bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVX_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)

check: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The demonstration needs only the programs of the install tree; `make check` builds the tests too.
demo: configure
	@echo "make demo: building the programs only (make check builds and runs the tests)"
	cmake --build $(BUILD) -j $(JOBS) --target programs
	./scripts/demo $(BUILD)

bench: deps
	command -v lua5.4 > /dev/null || (apt-get update && apt-get install -y lua5.4)
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVX_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
