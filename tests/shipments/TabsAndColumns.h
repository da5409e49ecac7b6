#pragma once

// The shipments window's tabs and grid columns the tests act on, by their designed index.

constexpr int TodayTab = 1, AllTab = 2, LateTab = 4, CanceledTab = 6;
enum Column { WorkOrderColumn = 0, CustomerColumn = 1, JobColumn = 3, DescriptionColumn = 4, QuantityColumn = 5,
              TruckLineColumn = 6, ScheduledColumn = 8, ShippedColumn = 9, PcfCodeColumn = 14, LateColumn = 15,
              CanceledColumn = 17, ShipOkColumn = 18, CommentsColumn = 19 };
