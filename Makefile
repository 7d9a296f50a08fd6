# Two entry points: `make demo` and `make test`. Both install what they need first.
# `make package` builds the Debian package.
# `make sanitize` runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
# `make fuzz` runs each fuzz target for FUZZ_SECONDS.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= data_packet saved_table row_filter connection_string sql_dialect
BUILD_TYPE ?= RelWithDebInfo
DEMO_DB ?= $(BUILD_DIR)/demo/dividirconta-demo.db
JOBS ?= $(shell nproc)

.PHONY: all deps configure build package test sanitize fuzz demo bench bench-server bench-screen screenshots format tidy clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The Debian package dividirconta_<version>_amd64.deb, in the build folder.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# clang, Debug with line tables only: the quickest build whose reports name file and line.
# Leaks of libraries outside this repository, which no test can mend, are listed in
# scripts/lsan-suppressions.txt. Every test runs, the ones whose children load the package
# into a host or run on an X display too.
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
		-DDC_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_TARGETS="$(FUZZ_TARGETS)" bash scripts/fuzz.sh


# With a display: the demo point of sale on the demo database (kept between runs; the
# parameters file PARAMETROSPIM.CDS goes beside the programs). Without one: the walk-through
# on the command line.
demo: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    mkdir -p $(dir $(DEMO_DB)); \
	    test -f $(DEMO_DB) -a -f $(BUILD_DIR)/host/PARAMETROSPIM.CDS || \
	        $(BUILD_DIR)/host/dividirconta demo-db $(DEMO_DB) --force >/dev/null; \
	    $(BUILD_DIR)/host/dividirconta-demo-host --db $(DEMO_DB); \
	else \
	    echo "Sem tela (DISPLAY não definido): segue a demonstração pela linha de comando."; \
	    bash host/demo/walkthrough.sh $(BUILD_DIR); \
	fi

bench: build
	@$(BUILD_DIR)/bench/dividirconta-bench

# A private PostgreSQL server for the run (durable, as SQLite is), stopped however it ends;
# the same server is also reached through a proxy holding each packet DC_BENCH_DELAY_MS (0.5).
bench-server: build
	@state=$(BUILD_DIR)/postgres-bench; \
	trap 'scripts/test-postgres.sh stop '"$$state" EXIT; \
	scripts/test-postgres.sh start "$$state" --watch $$$$ --durable && \
	DC_TEST_POSTGRES_FILE="$$state/connection" $(BUILD_DIR)/bench/dividirconta-server-bench

bench-screen: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/dividirconta-screen-bench

# The windows on the demo restaurant, rendered offscreen into docs/.
screenshots: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/screenshots/dc_screenshots docs

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: configure
	@git ls-files '*.cpp' | grep -v '^tests/\|^bench/' | xargs clang-tidy -p $(BUILD_DIR) --quiet

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz
