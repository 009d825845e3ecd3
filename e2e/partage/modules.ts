// One page's own copy of the application modules the simulation drives. Every phone, the
// owner's page and the second installation load their own copy, so that nothing held in
// module memory (the pending conflicts, the sharing state, the open database) leaks from one
// to another; reloading a page is loading a fresh copy on the same storage.
import { vi } from 'vitest';

export async function chargerModules() {
  vi.resetModules();
  return {
    base: await import('../../ui/core/base'),
    journal: await import('../../ui/core/journal'),
    mutations: await import('../../ui/core/mutations'),
    conflits: await import('../../ui/core/conflitsEnAttente'),
    exemples: await import('../../ui/core/exemples'),
    serveurWifi: await import('../../ui/bridge/serveurWifi'),
    cycle: await import('../../ui/team/cyclePartage'),
    relais: await import('../../ui/team/relaisPartage'),
    commandes: await import('../../ui/team/commandesPartage'),
    comptes: await import('../../ui/team/comptesEquipe'),
    paquet: await import('../../ui/team/paquetSync'),
    resolution: await import('../../ui/team/resolutionConflits'),
    comparaison: await import('../../ui/team/comparaisonConflit'),
    session: await import('../../ui/team/sessionCollaborateur'),
    connexion: await import('../../ui/team/connexionCollaborateur'),
  };
}

export type Modules = Awaited<ReturnType<typeof chargerModules>>;
