#pragma once
class ISystemServices;
class IResourceServices;

// The system object's and the resource manager's answers to the scene layer (installed by CSystem).
ISystemServices& GetSystemServices();
IResourceServices& GetResourceServices();
