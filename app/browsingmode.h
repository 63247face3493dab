#pragma once

// Which files the strip lists. Stored with each favourite, it picks the
// visited-folder map and is part of a thumbnail file name.
enum BrowsingMode { PicturesMode = 1, RawMRIDataMode = 2, LXFilesMode = 3 };

// Input device used last: 0 mouse until the first touch event, then 1 touch
// screen or 2 touch pad. Chooses the instruction texts.
enum InputDeviceMode { MouseInput = 0, TouchScreenInput = 1, TouchPadInput = 2 };
