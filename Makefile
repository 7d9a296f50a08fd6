# Two entry points: `make demo` and `make test`. Both install what they need first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
DEMO_DB ?= $(BUILD_DIR)/demo/dividirconta-demo.db
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench bench-server bench-screen screenshots format tidy clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

demo: build
	@mkdir -p $(dir $(DEMO_DB))
	@test -f $(DEMO_DB) || $(BUILD_DIR)/host/dividirconta demo-db $(DEMO_DB) >/dev/null
	@$(BUILD_DIR)/host/dividirconta demo --db $(DEMO_DB)

bench: build
	@$(BUILD_DIR)/bench/dividirconta-bench

# A private PostgreSQL server for the run (durable, as SQLite is), stopped however it ends.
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
	@rm -rf $(BUILD_DIR)
