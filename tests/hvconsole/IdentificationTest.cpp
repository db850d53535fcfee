// The main window's load on a peer that is not a ZRN-HV, and on a failed first exchange.
#include <gmock/gmock.h>

#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Identification : public rig::Fixture {};

// A reply to "DN" that does not name a ZRN-HV: one message naming it, the port closed, nothing more
// sent, and the user stays at the start window.
TEST_F(Identification, ASerialPeerThatIsNotAZrnHvIsRefusedByName) {
    const struct {
        const char* fault;
        std::string reply;
    } cases[] = {{"error:DN", "?DN"}, {"garbage:DN", "~%?!"}, {"garbage:DN", "TCQ01"}};
    auto device = addSerialDevice(1, "01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault + (" " + c.reply));
        sim::Fault f = sim::parseFault(c.fault);
        if (c.reply != "?DN")
            f.text = c.reply;
        device->faults().clear();
        device->faults().add(f);
        clearLogs();
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        state.SerialPortNumber = 1;
        state.DeviceAddress = "01";
        ui->expectMessage("The device at COM1, address 01 is not a ZRN-HV: it answered \"DN\" with \"" + c.reply +
                          "\". The link was closed.");
        frmMain::ShowModalFrom(nullptr, hvLink);
        ui->verify();
        EXPECT_THAT(serialCommands(), ElementsAre("DN"));
        EXPECT_THAT(ui->modalWindows(), IsEmpty()) << "no main window";
        EXPECT_FALSE(portOpen(1));
        EXPECT_FALSE(state.Open());
    }
}

TEST_F(Identification, AUsbPeerWhoseFirmwareReplyIsNotAZrnHvsIsRefusedByName) {
    auto device = hv("01");
    linkUsb(device);
    sim::Fault f = sim::parseFault("garbage:VER");
    f.text = "ZRN-TC-S";
    device->faults().add(f);
    ui->expectMessage("The device at USB is not a ZRN-HV: it answered \"VER\" with \"ZRN-TC-S\". The link was closed.");
    frmMain::ShowModalFrom(nullptr, hvLink);
    EXPECT_THAT(usbCommands(), ElementsAre("VER"));
    EXPECT_THAT(ui->modalWindows(), IsEmpty());
    EXPECT_EQ(usbCalls->closed.size(), 1u);
}

// One failed exchange at the start over USB: its own message, not a second one after it.
TEST_F(Identification, AFailedFirstExchangeOverUsbGivesOneMessage) {
    auto device = hv("01");
    linkUsb(device);
    device->faults().add(rig::MakeFault(sim::FaultKind::UsbEmptyReply, "VER"));
    ui->expectMessage("Error communication.");
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_FALSE(state.Open());
    EXPECT_EQ(ui->messages().size(), 1u);
}

}  // namespace
