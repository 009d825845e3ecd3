// A component whose code is fetched the first time it is drawn: the loading screen shows
// meanwhile, and every later drawing uses the loaded component at once.
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { Chargement } from '../Chargement';

export function aLaDemande<P extends object>(charger: () => Promise<ComponentType<P>>): ComponentType<P> & { precharger(): void } {
  let charge: ComponentType<P> | null = null;
  let enCours: Promise<ComponentType<P>> | null = null;
  const obtenir = () => {
    enCours ??= charger().then(
      (c) => (charge = c),
      (e: unknown) => {
        // A failed fetch is tried again at the next drawing.
        enCours = null;
        throw e;
      },
    );
    return enCours;
  };
  function ComposantCharge(p: P) {
    const [Composant, setComposant] = useState<ComponentType<P> | null>(() => charge);
    useEffect(() => {
      if (Composant) return;
      let actif = true;
      obtenir().then(
        (c) => {
          if (actif) setComposant(() => c);
        },
        () => undefined,
      );
      return () => {
        actif = false;
      };
    }, [Composant]);
    return Composant ? <Composant {...p} /> : <Chargement />;
  }
  return Object.assign(ComposantCharge, {
    precharger: () => {
      void obtenir().catch(() => undefined);
    },
  });
}
