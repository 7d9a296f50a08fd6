# Two entry points: `make demo` and `make test`. Both install what they need first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
DEMO_DB ?= $(BUILD_DIR)/demo/dividirconta-demo.db
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench bench-screen screenshots format tidy clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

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
