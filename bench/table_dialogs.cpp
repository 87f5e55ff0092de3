// How long the user waits for the table windows, from the click to the
// window on screen with its rows: a request table of 480 rows, a paste of
// 480 rows into it and its undo, the map
// window of a 125-register request with 250 transmitted frames to choose
// from, and the check a full table runs on OK. Offscreen platform; each
// iteration shows the window, lets it paint, and hides it again.
//   build/bin/bench_table_dialogs [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QUndoStack>
#include <filesystem>
#include <random>

#include "common/atomic_file.hpp"
#include "tables/cell_block.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/ui/grid_editing.hpp"
#include "tables/ui/map_editing.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "tables/ui/table_windows.hpp"
#include "uikit/messages.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

struct Project {
  Project() : dir(fs::temp_directory_path() / ("tessaro-bench-ui-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(dir);
    files = Set_Files(5, dir);
    std::string map;
    for (int k = 0; k < 125; ++k) map += "[" + std::to_string(2 * k + 1) + "," + std::to_string(2 * k + 2) + "]";
    std::string read = "<ModbusWriteRequest>";
    for (int i = 0; i < 480; ++i)
      read += "<row SlaveID=\"" + std::to_string(1 + i % 247) + "\" Type=\"Holding Register\" Address=\"" +
              std::to_string(i * 125) + "\" NPoint=\"125\" PollTime=\"100\" MaxError=\"3\" Regs_Status_Map=\"" + map +
              "\" Mnemonic=\"request " + std::to_string(i) + "\"/>";
    read += "</ModbusWriteRequest><!--SW_VERSION = 1.402-->";
    writeFileAtomic(fileOf(files, ProjectFile::ModbusReadReq), read);
    std::string tx = "<TransmitJ1939>";
    for (int i = 0; i < 250; ++i)
      tx += "<row Priority=\"6\" DataPage=\"0\" PGN=\"" + std::to_string(0xFF00 + i % 256) +
            "\" SourceAddress=\"128\" NumByte=\"8\" Request=\"N\" DataChange=\"Y\" OnTimer=\"Y\" SendTimer=\"100\" "
            "DefaultValues=\"\" Mnemonic=\"tx\"/>";
    tx += "</TransmitJ1939><!--SW_VERSION = 1.402-->";
    writeFileAtomic(fileOf(files, ProjectFile::J1939Transmit), tx);
    request = {MapOrientation::Read, "1", "Holding Register", "0", "125", map};
  }
  ~Project() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  ProjectFiles files;
  MapRequest request;
};

Project& project() {
  static Project p;
  return p;
}

// Shows the window as exec() would and lets it paint once.
void showAndPaint(QWidget& w) {
  w.show();
  QApplication::processEvents();
  QPixmap frame = w.grab();
  benchmark::DoNotOptimize(frame);
  w.hide();
  QApplication::processEvents();
}

// The click on "Modbus Read": the window exists (created at start-up); each
// showing loads the 480 rows from the file and paints.
void BM_RequestTable480_Show(benchmark::State& state) {
  const TextTable texts;
  auto d = createTableDialog(kModbusReadReq_806, {5, &texts, [] { return project().files; }});
  for (auto _ : state) showAndPaint(*d);
  if (d->grid().cell(480, 1).empty()) state.SkipWithError("the table did not load");
}
BENCHMARK(BM_RequestTable480_Show)->Unit(benchmark::kMillisecond);

// The same with the window created first (a window made on demand).
void BM_RequestTable480_CreateAndShow(benchmark::State& state) {
  const TextTable texts;
  for (auto _ : state) {
    auto d = createTableDialog(kModbusReadReq_806, {5, &texts, [] { return project().files; }});
    showAndPaint(*d);
  }
}
BENCHMARK(BM_RequestTable480_CreateAndShow)->Unit(benchmark::kMillisecond);

// The click on "Map": the map window is made for the request and reads the
// 250 frames of the transmit table.
void BM_MapDialog250Frames_CreateAndShow(benchmark::State& state) {
  const TextTable texts;
  for (auto _ : state) {
    ConfRegs806Dialog d(texts, 5);
    d.setRequest(project().request, fileOf(project().files, ProjectFile::J1939Transmit));
    showAndPaint(d);
    if (d.frames().Def_J1939.size() != 250) state.SkipWithError("the frames did not load");
  }
}
BENCHMARK(BM_MapDialog250Frames_CreateAndShow)->Unit(benchmark::kMillisecond);

// The part of a showing that reads the file into the grid.
void BM_RequestTable480_LoadOnly(benchmark::State& state) {
  const TableSchema schema = modbusReadReq806Schema(5);
  TableGrid grid(schema);
  for (auto _ : state) loadTable(schema, fileOf(project().files, ProjectFile::ModbusReadReq), grid);
}
BENCHMARK(BM_RequestTable480_LoadOnly)->Unit(benchmark::kMillisecond);

// OK on a full table: every row valid, so every check of every row runs.
void BM_ValidateFull480RowTable(benchmark::State& state) {
  const TextTable texts;
  const TableSchema schema = modbusReadReq806Schema(5);
  TableGrid grid(schema);
  loadTable(schema, fileOf(project().files, ProjectFile::ModbusReadReq), grid);
  for (auto _ : state) {
    auto e = validateModbusReadReq806(grid, texts, 5);
    if (e) state.SkipWithError(e->message.c_str());
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_ValidateFull480RowTable)->Unit(benchmark::kMillisecond);

// The same through the window's OK check (open cell editor committed first).
// The read request window, shown with its 480 rows.
std::unique_ptr<TableDialog> shownRequestTable(const TextTable& texts) {
  auto d = createTableDialog(kModbusReadReq_806, {5, &texts, [] { return project().files; }});
  d->show();
  QApplication::processEvents();
  return d;
}

void BM_ControlloDatiFull480RowTable(benchmark::State& state) {
  const TextTable texts;
  auto d = shownRequestTable(texts);
  for (auto _ : state)
    if (!d->Controllo_dati()) state.SkipWithError("the table is not valid");
}
BENCHMARK(BM_ControlloDatiFull480RowTable)->Unit(benchmark::kMillisecond);

// A block of all 480 rows in which three columns of every row differ from
// the table's, pasted at row 1 as the user's Ctrl+V does (one undo step).
QString changed480RowBlock(const TableDialog& d) {
  CellBlock block = copyCells(
      d.grid(),
      [] {
        std::vector<int> rows;
        for (int r = 1; r <= 480; ++r) rows.push_back(r);
        return rows;
      }(),
      editableColumns(d.schema()));
  for (auto& row : block) {
    row[4] = "200";                   // poll time
    row[5] = "4";                     // errors allowed
    row.back() = "pasted " + row[2];  // mnemonic
  }
  return qs(formatCellBlock(block));
}

void BM_RequestTable480_Paste(benchmark::State& state) {
  const TextTable texts;
  auto d = shownRequestTable(texts);
  const QString block = changed480RowBlock(*d);
  for (auto _ : state) {
    d->setCurrentCell(1, 1);
    if (!d->editing()->paste(block)) state.SkipWithError("the paste was refused");
    state.PauseTiming();
    d->model()->undoStack()->undo();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RequestTable480_Paste)->Unit(benchmark::kMillisecond);

// Ctrl+Z after that paste: 1440 cells back, the grid repainted.
void BM_RequestTable480_UndoPaste(benchmark::State& state) {
  const TextTable texts;
  auto d = shownRequestTable(texts);
  const QString block = changed480RowBlock(*d);
  for (auto _ : state) {
    state.PauseTiming();
    d->setCurrentCell(1, 1);
    if (!d->editing()->paste(block)) state.SkipWithError("the paste was refused");
    QApplication::processEvents();
    state.ResumeTiming();
    d->editing()->undo();
    QApplication::processEvents();
    QPixmap frame = d->grab();
    benchmark::DoNotOptimize(frame);
  }
  if (d->cell(480, 8).startsWith(QLatin1String("pasted"))) state.SkipWithError("the paste was not undone");
}
BENCHMARK(BM_RequestTable480_UndoPaste)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
