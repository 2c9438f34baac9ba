#include "hud/hud.h"

uint16_t g_radarEllipseClampRadius;
uint16_t g_messageLogWriteIndex = 0xFFFF;
uint16_t g_messageLogTotalCount;

uint32_t g_hudColors[7];
int32_t g_hudElementEnabled[12];
float g_flightHudScaleFactor = 1.0f;
uint8_t g_filmOverlayMfdVisible;
char g_hudTargetNameText[30];
char g_hudTargetStatusText[30];
uint16_t g_hudTargetDistanceWhole, g_hudTargetDistanceFrac;
int32_t g_hudTargetShieldDisplayPct, g_hudTargetSystemDisplayPct, g_hudTargetHullDisplayPct;
int32_t g_reticleLaserHardpointCount, g_reticleWarheadHardpointCount;
int32_t g_reticleLaserHardpointIndices[16];
int32_t g_reticleWarheadHardpointIndices[16];
int32_t g_reticleLaserAimPoints[16][2];
int32_t g_reticleCenterX, g_reticleCenterY;
uint8_t g_hudEnergyBankLaserSelector, g_hudEnergyBankIonSelector;
uint8_t g_lastShieldDamageSide;
uint8_t g_incomingMissileWarningFlashFrame;
uint16_t g_shieldSilhouetteSpriteIdByObjectType[72];
