#pragma once
class ISystemServices;
class IResourceServices;
class IDrawableServices;

// The system object's and the resource manager's answers to the layers below (installed by CSystem).
ISystemServices& GetSystemServices();
IResourceServices& GetResourceServices();
IDrawableServices& GetDrawableServices();
